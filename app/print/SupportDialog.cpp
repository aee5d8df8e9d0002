/*
 * Moves the dialog's single bar from the generator's step signals; each new step resets it to
 * zero.
 */
#include "app/print/SupportDialog.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace ZEL {

SupportDialog::SupportDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    progressBar = new QProgressBar(this);
    layout->addWidget(progressBar);
}

void SupportDialog::slot_init(int number, QString)
{
    // A negative count clamps to 0, and a 0-to-0 range shows Qt's busy indicator.
    progressBar->setRange(0, std::max(0, number));
    progressBar->setValue(0);
}

void SupportDialog::slot_set_pos(int data)
{
    progressBar->setValue(data);
}

void SupportDialog::slot_finish()
{
    progressBar->setValue(0);
}

}  // namespace ZEL
