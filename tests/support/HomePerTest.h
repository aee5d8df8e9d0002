#pragma once

#include <gtest/gtest.h>

#include <QString>

// Gives every test a home folder of its own, as ctest does by starting each
// test in a process of its own, so that a test run in one process with the
// others finds the same folders as one run alone.
//
// Before a test starts (before its fixture is made), HOME and the XDG
// folders (config, data, cache, documents) point at a fresh, empty folder
// below the process's home: what QStandardPaths names for the user (the
// Documents folder, the application's data folder) holds nothing an earlier
// test left there. After the test (after its fixture is gone) they point
// back at the process's home and the test's folder is removed with all it
// holds.
//
// What runs outside a test (a suite's SetUpTestSuite, a global object) sees
// the process's home. A process-wide object made during a test that kept a
// path into that test's home finds it gone later: the tests that use such an
// object make it afresh.
class HomePerTest : public ::testing::EmptyTestEventListener {
public:
    // processHome: the folder HOME names outside the tests; the tests'
    // folders are made below it.
    explicit HomePerTest(const QString& processHome);

    // Points HOME and the XDG folders at home and makes its Documents and
    // .config folders. Returns false when a folder cannot be made.
    static bool use(const QString& home);

    // The current test's home: made empty and used.
    void OnTestStart(const ::testing::TestInfo& test) override;
    // Back to the process's home; the test's home removed.
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    QString processHome;
    QString testHome;
    int testCount = 0;
};
