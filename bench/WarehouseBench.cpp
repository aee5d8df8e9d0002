// The warehouse with 1,000 models (budgets; there is no reference to run):
// - loading 1,000 local record files (budget 0.5 s);
// - the grid of 1,000 model buttons laid out (part of the 1 s budget);
// - UpdateList of 1,000 models from a loopback server answering at once,
//   with the grid laid out again (budget 1 s).

#include "app/online/ModelInfo.h"
#include "app/online/ModelsWidget.h"
#include "app/online/Warehouse.h"
#include "app/online/WarehouseRoot.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// The model count used by the record files, the served list and every check below.
constexpr int kModels = 1000;

QTemporaryDir& root()
{
    // One temporary directory for the whole process, made on the first call; all three benchmarks
    // use it as the warehouse root.
    static QTemporaryDir dir;
    return dir;
}

// Record files of 1,000 models for user "demo", made once.
void makeRecords()
{
    // The static flag makes later calls return at once, so the root is set and the 1,000 files
    // written only once, before the first timed loop.
    static bool made = false;
    if (made)
        return;
    made = true;
    ZEL::setWarehouseRoot(root().path() + QStringLiteral("/"));
    // The records go under demo/MyUploads, matching the user "demo" that the Warehouse and
    // ModelsWidget objects below are made for.
    const QString folder = root().path() + QStringLiteral("/demo/MyUploads/");
    QDir().mkpath(folder);
    for (int i = 1; i <= kModels; ++i) {
        ZEL::Warehouse::ModelInfo r;
        r.mid = i;
        r.name = QStringLiteral("model %1").arg(i);
        r.status = ZEL::Warehouse::ModelInfo::Nothing;
        r.write(folder + r.name + QStringLiteral(".json"));
    }
}

// Answers every request with the list of 1,000 models.
class ListServer : public QTcpServer {
public:
    ListServer()
    {
        QJsonArray list;
        for (int i = 1; i <= kModels; ++i)
            list.append(QJsonObject{{"id", QString::number(i)},
                                    {"name", QStringLiteral("model %1").arg(i)}});
        // The reply body is built once here and sent unchanged for every request.
        body = QJsonDocument(QJsonObject{{"status", "1"}, {"lists", list}}).toJson(QJsonDocument::Compact);
        // Port 0 lets the system pick a free port, which the benchmark reads back with
        // serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // Bytes pile up across readyRead signals until the headers and any body are
                    // complete.
                    request += s->readAll();
                    const int end = request.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const int at = request.toLower().indexOf("content-length:");
                    // The header is searched for in lowercase so any capitalization matches; 15 is
                    // the length of "content-length:". For example, "Content-Length: 42" gives 42,
                    // and with no such header the length is 0.
                    const int length = at < 0 ? 0 : request.mid(at + 15, request.indexOf("\r\n", at) - at - 15).trimmed().toInt();
                    // Waits for headers, blank line and body; with end 100 and length 42 that is
                    // 146 bytes.
                    if (request.size() < end + 4 + length)
                        return;
                    // The buffer is shared by every socket, so it is cleared before replying to
                    // let the next request start empty.
                    request.clear();
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QByteArray body;
    QByteArray request;
};

void BM_LoadLocalRecords(benchmark::State& state)
{
    makeRecords();
    for (auto _ : state) {
        ZEL::Warehouse::Warehouse w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
        w.loadLocalRecords();
        if (w.modelIds().size() != kModels)
            state.SkipWithError("not every record was read");
    }
    state.counters["records"] = kModels;
}
BENCHMARK(BM_LoadLocalRecords)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_GridOf1000(benchmark::State& state)
{
    makeRecords();
    for (auto _ : state) {
        ZEL::Warehouse::ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
        // Two buttons a row, 120 px a row, plus 125: 500 × 120 + 125 = 60125.
        if (w.height() != (kModels / 2) * 120 + 125)
            state.SkipWithError("the grid is not laid out");
    }
    state.counters["models"] = kModels;
}
BENCHMARK(BM_GridOf1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_UpdateListOf1000(benchmark::State& state)
{
    makeRecords();
    ListServer server;
    // The server and widget are made outside the loop, so each iteration times only the fetch of
    // the list and the grid laid out again.
    ZEL::Warehouse::ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    w.store()->setWebBase(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    for (auto _ : state) {
        w.store()->updateList();
        w.updateButtons();
        if (w.store()->modelIds().size() != kModels)
            state.SkipWithError("the list did not arrive");
    }
    state.counters["models"] = kModels;
}
BENCHMARK(BM_UpdateListOf1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
