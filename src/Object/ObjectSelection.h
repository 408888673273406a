// Selection of objects.
#pragma once

void ObjectSelect(int obj);
void ObjectDeselect(int obj);
