#pragma once
// The poppler and qpdf command-line tools, run on files the tests wrote:
// what a reader of a payslip PDF would see.

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>

namespace tvtest {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline ToolResult RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

inline QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// The text of a PDF ("" and a failed result when it cannot be read).
inline ToolResult PdfText(const std::filesystem::path& pdf, const std::string& password = {},
                          bool layout = false) {
    QStringList args;
    if (layout) args << "-layout";
    if (!password.empty()) args << "-upw" << QString::fromStdString(password);
    args << Q(pdf) << "-";
    return RunTool("pdftotext", args);
}

inline ToolResult PdfInfo(const std::filesystem::path& pdf, const std::string& password = {}) {
    QStringList args;
    if (!password.empty()) args << "-upw" << QString::fromStdString(password);
    args << Q(pdf);
    return RunTool("pdfinfo", args);
}

inline ToolResult ShowEncryption(const std::filesystem::path& pdf,
                                 const std::string& password = {}) {
    QStringList args;
    if (!password.empty()) args << QString::fromStdString("--password=" + password);
    args << "--show-encryption" << Q(pdf);
    return RunTool("qpdf", args);
}

}  // namespace tvtest
