// The warehouse against the real local web service: an uploaded design
// shows in MyUploads after the list update and downloads whole.

#include "DesignUploadSupport.h"
#include "support/TestPaths.h"
#include "support/WebServiceProcess.h"

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/Warehouse.h"
#include "app/online/WarehouseRoot.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#ifdef TARVO_WEBSERVICE_EXE

using ZEL::FormBody;
using ZEL::HttpApi;
using ZEL::ServiceAddresses;
using ZEL::Warehouse::ModelInfo;

// Runs only when TARVO_WEBSERVICE_EXE is defined. It starts the service in a fresh folder with a
// demo user, logs in and uploads a picture and a project under one file name, then adds a model
// for that file. A kind-1 warehouse must then list exactly that model and download it whole, and a
// kind-0 warehouse for the same user must list nothing.
TEST(WarehouseService, UploadedDesignArrivesInMyUploads)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("warehouse_service"));
    WebServiceProcess service(QStringLiteral(TARVO_WEBSERVICE_EXE), dir + "/service",
                              {"--demo-user", "demo", "--demo-password", "demo-pw"});
    ASSERT_GT(service.port(), 0);
    const QString base = service.base();

    HttpApi http;
    const QString login = http.postText(ServiceAddresses::join(base, "index.php?s=/Home/Login/login"),
                                        FormBody("demo", "demo-pw").bytes());
    // The login reply is read as space-separated words, and the second word is the user id. For
    // example, "1 42 ..." gives uid 42. A reply with no numeric second word gives 0 and fails the
    // assert, which prints the reply.
    const int uid = login.section(' ', 1, 1).toInt();
    ASSERT_GT(uid, 0) << login.toStdString();

    const QByteArray picture = "\x89PNG\r\n\x1a\n picture";
    const QByteArray project(5000, 'p');
    const QString token = pageToken(base, "demo", "demo-pw");
    // Type 0 sends the picture and type 1 sends the 5000-byte project, both under the same file
    // name, so that the model added next covers both.
    for (int type : {0, 1}) {
        EXPECT_EQ(uploadDesignFile(base, uid, token, "dmFzZQ==", type, type ? project : picture),
                  "1");
    }
    // The reply to adding a model is taken as the new model id, and later checks compare the
    // warehouse's list against it.
    const QString mid = http.postText(
        ServiceAddresses::join(base, "index.php?s=/Home/Model/vykAddModel"),
        FormBody("demo", "demo-pw").add("filename", "dmFzZQ==").add("name", "vase")
            .add("cate_id", "0").add("description", "a").bytes());
    ASSERT_GT(mid.toInt(), 0) << mid.toStdString();

    // The global root must be set before the warehouse is built so that its save folder falls
    // under this test's folder. It is cleared at the end so later tests do not inherit it.
    ZEL::setWarehouseRoot(dir + "/warehouse/");
    ZEL::Warehouse::Warehouse w("demo", "demo-pw", 1);
    w.setWebBase(base);
    w.updateList();
    ASSERT_EQ(w.modelIds(), QList<int>{mid.toInt()});
    w.downloadAll();
    // downloadAll returns at once and the pass runs on the event loop, so this waits up to 20 s
    // for isBusy to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.isBusy(); }, 20000));
    const auto r = w.record(mid.toInt());
    EXPECT_EQ(r->status, ModelInfo::Complete);
    EXPECT_GT(r->date, 0);
    // Saved files take the model's name ("vase"), not the upload file name.
    QFile tvm(w.saveFolder() + "vase.tvm");
    ASSERT_TRUE(tvm.open(QIODevice::ReadOnly));
    EXPECT_EQ(tvm.readAll(), project);
    EXPECT_TRUE(QFile::exists(w.saveFolder() + "vase.png"));

    // Favourites of the same user: none.
    ZEL::Warehouse::Warehouse favourites("demo", "demo-pw", 0);
    favourites.setWebBase(base);
    favourites.updateList();
    EXPECT_TRUE(favourites.modelIds().isEmpty());
    EXPECT_TRUE(favourites.saveFolder().endsWith("/demo/MyFavorites/"));
    ZEL::setWarehouseRoot(QString());
}

#endif
