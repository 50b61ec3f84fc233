#pragma once
// The outside check of the List of Employees files the tests write: the
// revenue service's published schemas (from the reference material beside
// the project) through xmllint.  The published schemas import a shared
// type library that the reference does not hold; our own stand-in for it
// (tests/fixtures/list_of_employees/rostypes_standin.xsd) is put where the
// imports look for it.

#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <string>

#include "common/test_support.h"

namespace tvtest {

struct SchemaVerdict {
    bool valid = false;
    std::string output;
};

// A folder of the test's own with the schemas laid out as their imports
// expect; the employer schema's path.
inline std::filesystem::path ListOfEmployeesSchema(const TempDir& dir) {
    namespace fs = std::filesystem;
    const fs::path published = referenceDir() / "revenue" / "list-of-employees";
    const fs::path v1 = dir.path() / "schemas" / "paye" / "v1";
    const fs::path standin = fixturesDir() / "list_of_employees" / "rostypes_standin.xsd";
    fs::create_directories(v1 / "rostypes");
    fs::create_directories(dir.path() / "schemas" / "rostypes");
    for (const char* name : {"employer-schema.xsd", "employee-schema.xsd"})
        fs::copy_file(published / name, v1 / name, fs::copy_options::overwrite_existing);
    fs::copy_file(standin, v1 / "rostypes" / "schema.xsd", fs::copy_options::overwrite_existing);
    fs::copy_file(standin, dir.path() / "schemas" / "rostypes" / "schema.xsd",
                  fs::copy_options::overwrite_existing);
    return v1 / "employer-schema.xsd";
}

// xmllint's verdict on the file.
inline SchemaVerdict ValidateListOfEmployees(const std::filesystem::path& xml) {
    TempDir dir;
    const std::filesystem::path schema = ListOfEmployeesSchema(dir);
    QProcess p;
    p.start("xmllint", {"--noout", "--schema", QString::fromStdString(schema.string()),
                        QString::fromStdString(xml.string())});
    SchemaVerdict v;
    if (!p.waitForFinished(60000)) return v;
    v.output = p.readAllStandardError().toStdString();
    v.valid = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return v;
}

}  // namespace tvtest
