// The group tree dock.
#pragma once

// Hides and deletes the dock with its view and model and unchecks its action.
void GroupTreeClose();
