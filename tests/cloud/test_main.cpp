/*
 * Runs all Google Test cases inside a QCoreApplication whose organisation and application names
 * are set before any test starts.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Nimbric"));
    QCoreApplication::setApplicationName(QStringLiteral("Korvane Trade Desk"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
