// Precompiled header of the GUI test programs: the Widgets header set and GoogleTest.
#pragma once
#include "cmake/pch/widgets.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>
