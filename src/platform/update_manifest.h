#pragma once
// The signed control file that announces a release of the program.
//
// The file is text: a first line "Signature: " followed by the Base64 of
// an Ed25519 signature, then the signed body, every byte of it up to the
// end of the file.  The body holds one "Name: value" per line:
//
//   File: PRUpdate25.inf          the control file it was published as
//   Release: 25.00.01             the release offered (NN.NN.NN)
//   Download: https://...         where the user gets the release
//
// all three exactly once, nothing else.  Naming the file in the signed
// body keeps one channel's file (a beta, next year's program) from being
// passed off as another's.  The signature is checked against the program's
// own public key, compiled in; the matching private key never enters the
// source tree (it is kept offline by whoever publishes releases).  Tests
// hand in a key of their own.
//
// Nothing here downloads or runs anything: the manifest only tells the
// program what exists and where.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

using UpdatePublicKey = std::array<std::uint8_t, 32>;

// The public half of the key that signs the program's release manifests.
const UpdatePublicKey& ProgramUpdateKey();

struct UpdateManifest {
    std::string file;
    std::string release;
    std::string download;
};

enum class ManifestProblem {
    None,
    Unsigned,      // no signature line
    BadSignature,  // the signature does not fit the body under the key
    Malformed,     // signed, but not a manifest of the form above
    WrongFile,     // signed, but published as another control file
};

struct ManifestReading {
    ManifestProblem problem = ManifestProblem::None;
    UpdateManifest manifest;  // filled only when problem is None
};

// Checks the signature of `text` against `key` first, then reads the
// body; `expectedFile` is the name of the control file that was fetched.
ManifestReading ReadSignedManifest(std::string_view text, std::string_view expectedFile,
                                   const UpdatePublicKey& key);

// A release text of the form NN.NN.NN (digits only).
bool IsReleaseText(std::string_view release);

}  // namespace tv
