#pragma once

#include <cstring>
#include <memory>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

// Owning handles for the OpenSSL objects the kit and its tools use.
struct OpenSslFree {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
    void operator()(ECDSA_SIG *p) const { ECDSA_SIG_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
};

using PKeyHandle = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using MdContextHandle = std::unique_ptr<EVP_MD_CTX, OpenSslFree>;
using EcdsaSigHandle = std::unique_ptr<ECDSA_SIG, OpenSslFree>;
using BignumHandle = std::unique_ptr<BIGNUM, OpenSslFree>;

// Whether key is an EC key on P-256.
inline bool isP256Key(EVP_PKEY *key)
{
    char group[64] = {};
    size_t length = 0;
    return EVP_PKEY_is_a(key, "EC") &&
           EVP_PKEY_get_utf8_string_param(key, "group", group, sizeof group, &length) == 1 &&
           std::strcmp(group, "prime256v1") == 0;
}
