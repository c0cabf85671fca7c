#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct EvpPkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// What a generated certificate is made for: by default 127.0.0.1 and localhost, valid from an
// hour ago for a day. Clients must refuse one made for another name or already expired.
struct CertificateOptions {
    std::string name;
    bool expired = false;
};

// A fresh self-signed certificate; the key exists only in memory.
struct SelfSignedCertificate {
    std::unique_ptr<X509, X509Deleter> certificate;
    std::unique_ptr<EVP_PKEY, EvpPkeyDeleter> key;

    static SelfSignedCertificate generate(const CertificateOptions& options = {});
    std::string pem() const;
};
