#pragma once

#include <QScrollArea>
#include <QString>

class TinkerToolBox;

namespace ZEL {

// The side bar's " WareHouse" tab: collapsible sections with the logged-in
// user's uploaded models ("MyUploads") and favourites ("MyFavourites"),
// each a warehouse grid. Without a logged-in user the online sections are
// not made.
class WarehouseToolBox : public QScrollArea {
    Q_OBJECT
public:
    explicit WarehouseToolBox(QWidget* parent = nullptr);

    TinkerToolBox* sections() const { return toolBox; }

signals:
    // A downloaded model's project file to open in the scene.
    void openModel(const QString& path);

private:
    TinkerToolBox* toolBox = nullptr;
};

}  // namespace ZEL
