#pragma once

// QTEST_MAIN with the process prepared as the program's own main prepares it.
#include "common/processsetup.h"

#include <QtTest/QtTest>

#define FV_QTEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(TestObject, ::fv::prepareProcess(); QTEST_MAIN_SETUP())
