#pragma once
// The revenue connection check TfrmCheckROSConnection ("ROS Connectivity
// Check"): the settings run it without showing it; shown, it offers the
// debugging proxy of its " Dev Tools " group and a Close button.

#include <QDialog>
#include <filesystem>
#include <string>

#include "revenue/connection_check.h"

class QCheckBox;
class QPushButton;

namespace tv {

// What the check needs besides the arguments of one call.
struct ConnectionCheckSetup {
    RosService service;
    std::filesystem::path certFile;  // the company's certificate (PFX_File)
    CertPasswordAsker askPassword;
    std::filesystem::path companyFolder;  // for the connection log
    RosTestFlags flags;
    bool developerMode = false;  // the proxy box starts checked
};

class TfrmCheckROSConnection : public QDialog {
    Q_OBJECT
public:
    TfrmCheckROSConnection(ConnectionCheckSetup setup, QWidget* parent = nullptr);

    // Stores the arguments and clears the result.
    void prepare(const std::string& regNo, const std::string& agentTain, bool saveLog);
    // The signed handshake request; true when the service accepted it.
    bool RosHandshake();
    bool succeeded() const { return lSuccess_; }

    QCheckBox* chkProxy = nullptr;
    QPushButton* btnClose = nullptr;

private:
    ConnectionCheckSetup setup_;
    std::string cEmpRegNo_;
    std::string cAgentTain_;
    bool lSaveIndyLog_ = false;
    bool lSuccess_ = false;
};

// Mode "S": the check runs at once without the form and its result is
// returned; any other mode shows the form and returns false.
bool CheckRosConnection(const std::string& mode, const std::string& regNo,
                        const std::string& agentTain, bool saveLog,
                        const ConnectionCheckSetup& setup, QWidget* parent = nullptr);

}  // namespace tv
