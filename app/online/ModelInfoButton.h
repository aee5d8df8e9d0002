#pragma once

#include "app/online/ModelInfo.h"

#include <QToolButton>

#include <memory>

namespace ZEL::Warehouse {

// One model of a warehouse grid: its picture (or a question mark until it
// is downloaded), its name and a tool tip with its state, size and date,
// and why its last download failed, if it did.
class ModelInfoButton : public QToolButton {
    Q_OBJECT
public:
    ModelInfoButton(std::shared_ptr<ModelInfo> record, QWidget* parent = nullptr);

    QString modelName() const;
    void setRecord(std::shared_ptr<ModelInfo> r) { record = std::move(r); }
    const std::shared_ptr<ModelInfo>& info() const { return record; }
    // Why the model's last download failed and what to do, shown in the
    // tool tip from the next slotUpdateByInfo() on; empty once it did not.
    void setProblem(const QString& text) { problem = text; }
    QString problemText() const { return problem; }

    // "<k> KB" for up to 10 MB (k = bytes / 1024), else "<MB + 1> MB".
    static QString sizeText(qint64 bytes);

    // Shows text (lines parted by "\n") while the model downloads, in a
    // smaller font: a line too long for the button is cut in its middle,
    // and the picture is made smaller until every line shows whole. The
    // next slotUpdateByInfo() shows the picture at its size again.
    void showProgressText(const QString& text);
    // The width a line of text has on the button.
    int lineRoom() const;

signals:
    void showMenu(QPoint pos, int mid);
    void loadModelFile(int mid);

public slots:
    void slotUpdateByInfo();
    void slotLoadModel();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::shared_ptr<ModelInfo> record;
    QString problem;
};

}  // namespace ZEL::Warehouse
