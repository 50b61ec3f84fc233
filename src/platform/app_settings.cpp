#include "platform/app_settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <mutex>

namespace tv {

namespace {

std::mutex& redirectMutex() {
    static std::mutex m;
    return m;
}

std::filesystem::path& redirectPath() {
    static std::filesystem::path p;
    return p;
}

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

}  // namespace

AppSettings::AppSettings() {
    std::filesystem::path file;
    {
        std::lock_guard lock(redirectMutex());
        file = redirectPath();
    }
    if (!file.empty())
        settings_ = std::make_unique<QSettings>(qpath(file), QSettings::IniFormat);
    else
        settings_ = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QString::fromUtf8(kOrganisation),
                                                QString::fromUtf8(kApplication));
}

AppSettings::AppSettings(const std::filesystem::path& iniFile)
    : settings_(std::make_unique<QSettings>(qpath(iniFile), QSettings::IniFormat)) {}

AppSettings::~AppSettings() = default;

std::string AppSettings::text(std::string_view key, std::string_view defaultValue) const {
    const QVariant v = settings_->value(qs(key));
    if (!v.isValid()) return std::string(defaultValue);
    // An INI value written by hand with an unquoted comma reads as a list;
    // give it back as one text, its parts joined by commas.
    if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(u',').toStdString();
    return v.toString().toStdString();
}

std::int64_t AppSettings::integer(std::string_view key, std::int64_t defaultValue) const {
    const QVariant v = settings_->value(qs(key));
    if (!v.isValid()) return defaultValue;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? static_cast<std::int64_t>(n) : defaultValue;
}

bool AppSettings::contains(std::string_view key) const {
    return settings_->contains(qs(key));
}

bool AppSettings::setText(std::string_view key, std::string_view value) {
    settings_->setValue(qs(key), qs(value));
    return flush();
}

bool AppSettings::setInteger(std::string_view key, std::int64_t value) {
    settings_->setValue(qs(key), QString::number(static_cast<qlonglong>(value)));
    return flush();
}

bool AppSettings::remove(std::string_view key) {
    settings_->remove(qs(key));
    return flush();
}

std::string AppSettings::location() const {
    return settings_->fileName().toStdString();
}

bool AppSettings::flush() {
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

void AppSettings::redirectDefaultTo(const std::filesystem::path& iniFile) {
    std::lock_guard lock(redirectMutex());
    redirectPath() = iniFile;
}

}  // namespace tv
