#pragma once

#include "common/OMesh.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>

// Small pictures and mesh checks shared by the relief tests.
namespace ReliefFixtures {

// A w x h ARGB picture coloured by colour(x, y).
QImage picture(int w, int h, const std::function<QColor(int, int)>& colour);

// A grey ramp with a few random speckles: every pixel differs from its
// neighbours somewhere, so smoothing and heights have something to show.
QImage speckled(int w, int h, unsigned seed = 7);

// Saves image as a PNG file in a fresh folder; returns its path.
QString savePicture(const QImage& image, const QString& name = QStringLiteral("picture.png"));

// A PNG file of a few hundred bytes whose header states w x h pixels (its
// data holds a small picture, so decoding it would fail late and dear);
// returns its path.
QString pngStating(int w, int h);

// Number of half-edges without a face (0 for a closed surface).
int boundaryHalfedges(const ZEL::OMesh& mesh);

// Signed volume enclosed by the triangles (positive when they face out).
double signedVolume(const ZEL::OMesh& mesh);

}  // namespace ReliefFixtures
