// Precompiled header of the GUI test programs: the Widgets header set and GoogleTest.
// QtTest stays out: its headers read QT_TESTCASE_BUILDDIR and QT_TESTCASE_SOURCEDIR,
// which Qt defines per program, so a header shared by all programs could not hold it.
#pragma once
#include "cmake/pch/widgets.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>
