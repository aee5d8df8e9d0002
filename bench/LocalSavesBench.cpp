// The "Local Saves" list with 1,000 designs whose pictures are as large as
// the scene writes them (the 3D view's size, here 1200 x 800):
// - the list ready: built from the folder and painted once at the side
//   bar's size, against the reference in the same iteration: a plain
//   listing of the folder's pictures plus decoding the pictures the list
//   shows on screen, scaled as its buttons show them (budget 1 s);
// - arranging after a save: one new design's picture added and the grid
//   laid out again (budget 50 ms).

#include "app/online/LinkButton.h"
#include "app/online/LinkWidget.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int kDesigns = 1000;

double secondsSince(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A picture like the scene's: a soft background with a shaded model.
QByteArray scenePicture()
{
    QImage image(1200, 800, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(240, 255, 240));
    sky.setColorAt(1, QColor(200, 230, 250));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient body(560, 360, 260);
    body.setColorAt(0, QColor(250, 180, 120));
    body.setColorAt(1, QColor(160, 70, 30));
    p.setBrush(body);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(600, 420), 300, 240);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 1,000 designs (picture and record), made once.
const QString& designsFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QByteArray picture = scenePicture();
        for (int i = 0; i < kDesigns; ++i) {
            const QString base = dir.path() + QStringLiteral("/design %1").arg(i, 4, 10, QLatin1Char('0'));
            QFile png(base + QStringLiteral(".png"));
            if (png.open(QIODevice::WriteOnly))
                png.write(picture);
            QFile record(base + QStringLiteral(".json"));
            if (record.open(QIODevice::WriteOnly))
                record.write("{\"date\":1700000000,\"brief\":\"\",\"tags\":[]}");
        }
    }
    static const QString path = dir.path();
    return path;
}

// The reference: the folder's pictures listed, and count of them decoded
// scaled to side.
void listAndDecode(const QString& folder, int count, int side)
{
    const QFileInfoList pictures =
        QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Time);
    for (int i = 0; i < count && i < pictures.size(); ++i) {
        QImageReader reader(pictures.at(i).filePath());
        reader.setScaledSize(reader.size().scaled(side, side, Qt::KeepAspectRatio));
        benchmark::DoNotOptimize(reader.read());
    }
}

void BM_LocalSavesReady(benchmark::State& state)
{
    const QString& folder = designsFolder();
    double list = 0;
    double reference = 0;
    int shown = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        {
            ZEL::Design::LinkWidget widget(nullptr, nullptr, folder);
            widget.resize(300, 700);
            benchmark::DoNotOptimize(widget.grab());
            const double t = secondsSince(start);
            list += t;
            state.SetIterationTime(t);
            shown = 0;
            for (ZEL::Design::LinkButton* b : widget.designButtons())
                shown += widget.viewport()->rect().intersects(b->geometry()) ? 1 : 0;
        }
        start = std::chrono::steady_clock::now();
        listAndDecode(folder, std::max(shown, 1), 104);
        reference += secondsSince(start);
    }
    const double n = double(state.iterations());
    state.counters["designs"] = kDesigns;
    state.counters["shown"] = shown;
    state.counters["ready_ms"] = 1000 * list / n;
    state.counters["reference_ms"] = 1000 * reference / n;
    state.counters["ratio"] = list / reference;
}
BENCHMARK(BM_LocalSavesReady)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_ArrangeAfterSave(benchmark::State& state)
{
    const QString& folder = designsFolder();
    ZEL::Design::LinkWidget widget(nullptr, nullptr, folder);
    widget.resize(300, 700);
    widget.grab();
    const QByteArray picture = scenePicture();
    int saved = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("saved %1").arg(saved++);
        QFile png(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (png.open(QIODevice::WriteOnly))
            png.write(picture);
        png.close();
        const auto start = std::chrono::steady_clock::now();
        widget.slot_get_name(name);
        widget.slot_create_mydesign_group();
        benchmark::DoNotOptimize(widget.grab());
        state.SetIterationTime(secondsSince(start));
    }
    for (int i = 0; i < saved; ++i)
        QFile::remove(folder + QStringLiteral("/saved %1.png").arg(i));
    state.counters["designs"] = kDesigns;
}
BENCHMARK(BM_ArrangeAfterSave)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

}  // namespace
