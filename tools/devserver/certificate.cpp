#include "certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("certificate: ") + what + " failed");
}

void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "adding an extension");
}

} // namespace

SelfSignedCertificate SelfSignedCertificate::generate(const CertificateOptions& options)
{
    SelfSignedCertificate result;
    result.key.reset(EVP_EC_gen("P-256"));
    check(result.key != nullptr, "key generation");

    result.certificate.reset(X509_new());
    X509* certificate = result.certificate.get();
    check(certificate != nullptr, "X509_new");
    check(X509_set_version(certificate, 2) == 1, "version");

    unsigned char serialBytes[16];
    check(RAND_bytes(serialBytes, sizeof serialBytes) == 1, "serial");
    serialBytes[0] &= 0x7F;
    BIGNUM* serial = BN_bin2bn(serialBytes, sizeof serialBytes, nullptr);
    check(serial != nullptr && BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate)) != nullptr, "serial");
    BN_free(serial);

    const long start = options.expired ? -2 * 24 * 3600 : -3600;
    const long end = options.expired ? -24 * 3600 : 24 * 3600;
    check(X509_gmtime_adj(X509_getm_notBefore(certificate), start) != nullptr, "start date");
    check(X509_gmtime_adj(X509_getm_notAfter(certificate), end) != nullptr, "end date");
    const std::string commonName = options.name.empty() ? "localhost" : options.name;

    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Parvilon development"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    check(X509_set_issuer_name(certificate, name) == 1, "issuer");
    check(X509_set_pubkey(certificate, result.key.get()) == 1, "public key");

    // Self-signed and its own trust anchor: a client trusts exactly this certificate.
    addExtension(certificate, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(certificate, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(certificate, NID_ext_key_usage, "serverAuth");
    const std::string names = options.name.empty() ? "DNS:localhost,IP:127.0.0.1" : "DNS:" + options.name;
    addExtension(certificate, NID_subject_alt_name, names.c_str());
    addExtension(certificate, NID_subject_key_identifier, "hash");

    check(X509_sign(certificate, result.key.get(), EVP_sha256()) > 0, "signing");
    return result;
}

std::string SelfSignedCertificate::pem() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    check(bio != nullptr, "BIO_new");
    const bool written = PEM_write_bio_X509(bio, certificate.get()) == 1;
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    check(written, "PEM writing");
    return text;
}
