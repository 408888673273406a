// Precompiled header of the tests.
#pragma once
#ifdef __cplusplus
#include "pch_qt.h"
#include <gtest/gtest.h>
#include <gmock/gmock.h>
#endif
