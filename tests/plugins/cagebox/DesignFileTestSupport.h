#pragma once

#include "CageTestSupport.h"

#include "plugins/cagebox/core/QMesh.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a file; empty when it cannot be read.
inline QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Vertex and face counts, face valences and every position of two cages,
// to 1e-6.
inline void expectSameCage(const ZEL::QMesh& a, const ZEL::QMesh& b)
{
    ASSERT_EQ(a.n_vertices(), b.n_vertices());
    ASSERT_EQ(a.n_faces(), b.n_faces());
    EXPECT_EQ(faceValences(a), faceValences(b));
    for (auto v : a.vertices())
        EXPECT_VEC_NEAR(a.point(v), b.point(v), 1e-6);
}
