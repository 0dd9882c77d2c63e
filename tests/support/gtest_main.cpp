/*
 * Prepares the process and a QCoreApplication, then runs the linked tests and returns their
 * result.
 */
#include "common/processsetup.h"

#include <QCoreApplication>

#include <gmock/gmock.h>

int main(int argc, char **argv)
{
    fv::prepareProcess();
    QCoreApplication app(argc, argv); // presenters are QObjects with signals
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
