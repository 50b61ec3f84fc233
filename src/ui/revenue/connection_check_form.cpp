#include "ui/revenue/connection_check_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/prompts.h"
#include "ui/kit/guarded_connect.h"

namespace tv {

TfrmCheckROSConnection::TfrmCheckROSConnection(ConnectionCheckSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    setObjectName("TfrmCheckROSConnection");
    setWindowTitle("ROS Connectivity Check");
    auto* layout = new QVBoxLayout(this);
    auto* dev = new QGroupBox(" Dev Tools ", this);
    auto* devLayout = new QVBoxLayout(dev);
    chkProxy = new QCheckBox("Use debugging proxy (127.0.0.1:8888)", dev);
    chkProxy->setObjectName("chkProxy");
    chkProxy->setChecked(setup_.developerMode);
    devLayout->addWidget(chkProxy);
    layout->addWidget(dev);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClose = new QPushButton("Close", this);
    btnClose->setObjectName("btnClose");
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    GuardedConnect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCheckROSConnection::prepare(const std::string& regNo, const std::string& agentTain,
                                     bool saveLog) {
    cEmpRegNo_ = regNo;
    cAgentTain_ = agentTain;
    lSaveIndyLog_ = saveLog;
    lSuccess_ = false;
}

bool TfrmCheckROSConnection::RosHandshake() {
    lSuccess_ = false;
    ConnectionCheckInputs in;
    in.regNo = cEmpRegNo_;
    in.agentTain = cAgentTain_;
    in.flags = setup_.flags;
    in.debugProxy = chkProxy->isChecked();
    if (lSaveIndyLog_ && !setup_.companyFolder.empty())
        in.logFile = ConnectionLogPath(setup_.companyFolder);
    const RosSigner sign = [this](const SigningInputs& s) {
        return SignRosRequest(s, setup_.certFile, setup_.askPassword, CurrentPrompter());
    };
    lSuccess_ = tv::RosHandshake(setup_.service, sign, in, CurrentPrompter());
    return lSuccess_;
}

bool CheckRosConnection(const std::string& mode, const std::string& regNo,
                        const std::string& agentTain, bool saveLog,
                        const ConnectionCheckSetup& setup, QWidget* parent) {
    TfrmCheckROSConnection form(setup, parent);
    form.prepare(regNo, agentTain, saveLog);
    if (mode == "S") return form.RosHandshake();
    form.exec();
    return form.succeeded();
}

}  // namespace tv
