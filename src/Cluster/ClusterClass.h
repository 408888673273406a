// One group of objects.
#pragma once

class ClusterClass {
public:
    float colour[4] = {1, 1, 1, 1};  // the shown colour
};
