#pragma once

#include <QScrollArea>
#include <QString>

class TinkerToolBox;

namespace ZEL::Design {
class DesignScene;
}

namespace ZEL {

// The side bar's " WareHouse" tab: collapsible sections with the local
// designs ("Local Saves", when a scene is given; not owned) and the
// logged-in user's uploaded models ("MyUploads") and favourites
// ("MyFavourites"), each a warehouse grid. Without a logged-in user the
// online sections are not made.
class WarehouseToolBox : public QScrollArea {
    Q_OBJECT
public:
    explicit WarehouseToolBox(QWidget* parent = nullptr, Design::DesignScene* scene = nullptr);

    TinkerToolBox* sections() const { return toolBox; }

signals:
    // A downloaded model's or a local design's project file to open in the
    // scene.
    void openModel(const QString& path);

private:
    TinkerToolBox* toolBox = nullptr;
};

}  // namespace ZEL
