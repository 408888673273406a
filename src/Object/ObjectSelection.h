// Selection of objects.
#pragma once

void ObjectDeselect(int obj);
