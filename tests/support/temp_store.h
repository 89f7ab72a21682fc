#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh support folder per test, so the store is a real business.db in a temporary folder.
// The store itself opens on first use of DatabaseHelper::instance().
class TempStoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The support folder (where business.db lives) and its parent (where older installations' folders are).
    QString supportDir() const;
    QString parentDir() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};
