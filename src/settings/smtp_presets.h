#pragma once
// The outgoing-mail presets behind the settings form's "ISP Defaults": the
// provider's public SMTP host and port, and the security it expects (T
// STARTTLS, S SSL, blank none), which is kept with the row but not applied
// by the form.

#include <span>
#include <string_view>

namespace tv {

struct SmtpProviderPreset {
    std::string_view provider;
    std::string_view host;
    int port;
    char security;  // 'T', 'S' or ' '
};

// The 18 presets in the order the list shows them.
std::span<const SmtpProviderPreset> SmtpProviderPresets();

}  // namespace tv
