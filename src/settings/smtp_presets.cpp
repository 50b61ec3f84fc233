#include "settings/smtp_presets.h"

namespace tv {

namespace {

constexpr SmtpProviderPreset kPresets[] = {
    {"Gmail - TLS", "smtp.gmail.com", 587, 'T'},
    {"Gmail - SSL", "smtp.gmail.com", 465, 'S'},
    {"Hotmail", "smtp-mail.outlook.com", 465, 'S'},
    {"Yahoo", "smtp.mail.yahoo.com", 465, 'S'},
    {"MSN", "smtp-mail.outlook.com", 587, 'T'},
    {"Lycos", "smtp.lycos.com", 25, ' '},
    {"iCloud", "smtp.mail.me.com", 587, 'S'},
    {"Outlook", "smtp-mail.outlook.com", 587, 'T'},
    {"Office365", "smtp.office365.com", 587, 'T'},
    {"Eircom", "mail1.eircom.net", 25, ' '},
    {"AOL", "smtp.aol.com", 587, 'T'},
    {"Blacknight", "mail.blacknight.com", 587, 'T'},
    {"Digiweb", "smtp.digiweb.ie", 587, 'T'},
    {"BT", "mail.btinternet.com", 465, 'S'},
    {"Vodafone", "mail.vodafone.ie", 465, 'S'},
    {"indigo.ie", "mail.indigo.ie", 25, ' '},
    {"Irish Domains", "mail.irishdomains.com", 587, 'T'},
    {"Netscape", "smtp.isp.netscape.com", 25, 'S'},
};

}  // namespace

std::span<const SmtpProviderPreset> SmtpProviderPresets() {
    return kPresets;
}

}  // namespace tv
