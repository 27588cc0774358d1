# Stands in for the signing library shared by the build target's signing tools.
# Copyright (C) 2026 Tamarek
# SPDX-License-Identifier: GPL-3.0-only
#
# Sourced by customer-sign, vyxcert-cli and rpmsign-external. A package is never
# changed: its signatures live in the folder PACKAGE.sig beside it,
#   01.cms.pem, 02.cms.pem, ...  detached CMS signatures (PEM) of the package's
#                                bytes, each carrying its signer certificate,
#                                in the order they were made;
#   binaries.sig, binaries-pub.pem  customer-sign's raw binaries signature
#                                   (openssl dgst) and the key to check it.
# Keys are decrypted once and handed to openssl through pipes, never files.

tool=${0##*/}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

die() {
    printf '%s: %s\n' "$tool" "$*" >&2
    exit 1
}

usage_error() {
    printf '%s: %s\n' "$tool" "$1" >&2
    usage >&2
    exit 2
}

signature_dir() { printf '%s.sig' "$1"; }

signature_files() { # PACKAGE
    local dir
    dir=$(signature_dir "$1")
    [ -d "$dir" ] || return 0
    find "$dir" -maxdepth 1 -name '[0-9][0-9].cms.pem' | sort
}

require_packages() {
    [ $# -gt 0 ] || usage_error "no package given"
    local package
    for package in "$@"; do
        [ -f "$package" ] || die "package $package does not exist"
        [ -r "$package" ] || die "package $package cannot be read"
    done
}

require_file() { # WHAT FILE
    [ -n "$2" ] || die "no $1 given"
    [ -f "$2" ] || die "$1 $2 does not exist"
    [ -r "$2" ] || die "$1 $2 cannot be read"
}

require_certificate() { # WHAT FILE
    require_file "$1" "$2"
    openssl x509 -in "$2" -noout 2>/dev/null || die "$1 $2 is not a PEM certificate"
}

# Prints the key unencrypted; openssl itself asks for the passphrase of an
# encrypted key on the terminal ("Enter pass phrase for FILE:").
read_key() { # WHAT FILE
    require_file "$1" "$2"
    if openssl pkey -in "$2" 2>"$scratch/key-errors"; then
        return 0
    fi
    # A wrong passphrase now and then decrypts to well-padded garbage, which
    # openssl then fails to parse instead of saying "bad decrypt".
    if is_encrypted_key "$2" || grep -qi 'bad decrypt\|wrong password\|empty password' \
        "$scratch/key-errors"; then
        die "wrong passphrase for $1 $2"
    fi
    die "$1 $2 is not a private key"
}

is_encrypted_key() {
    grep -q -- '-----BEGIN ENCRYPTED PRIVATE KEY-----\|^Proc-Type: 4,ENCRYPTED' "$1"
}

check_pair() { # KEY_PEM CERT_FILE
    local certified
    certified=$(openssl x509 -in "$2" -noout -pubkey)
    [ "$certified" = "$(openssl pkey -pubout -in <(printf '%s\n' "$1"))" ] ||
        die "certificate $2 does not belong to the key"
}

fingerprint() { openssl x509 -noout -fingerprint -sha256 2>/dev/null; }

signer_certificate() { # CMS_FILE
    openssl cms -cmsout -inform PEM -in "$1" -outform DER 2>/dev/null |
        openssl pkcs7 -inform DER -print_certs 2>/dev/null
}

sign_into() { # FILE PACKAGE KEY_PEM CERT_FILE
    openssl cms -sign -binary -in "$2" -signer "$4" -inkey <(printf '%s\n' "$3") \
        -outform PEM -out "$scratch/new.cms" 2>"$scratch/sign-errors" ||
        die "cannot sign $2: $(tail -n 1 "$scratch/sign-errors")"
    mv "$scratch/new.cms" "$1"
}

# A new signature goes last; one by the same certificate is replaced in place,
# so signing twice with one pair does not pile up.
add_signature() { # PACKAGE KEY_PEM CERT_FILE
    local dir wanted file files target= count=0
    dir=$(signature_dir "$1")
    wanted=$(fingerprint <"$3")
    mapfile -t files < <(signature_files "$1")
    for file in "${files[@]}"; do
        count=$((count + 1))
        [ "$(signer_certificate "$file" | fingerprint)" = "$wanted" ] && target=$file
    done
    [ -n "$target" ] || target=$(printf '%s/%02d.cms.pem' "$dir" $((count + 1)))
    sign_into "$scratch/signature.pem" "$1" "$2" "$3"
    mkdir -p "$dir"
    mv "$scratch/signature.pem" "$target"
}

sign_binaries() { # DIR PACKAGE KEY_PEM
    openssl dgst -sign <(printf '%s\n' "$3") -out "$1/binaries.sig" "$2" 2>"$scratch/sign-errors" ||
        die "cannot sign the binaries of $2: $(tail -n 1 "$scratch/sign-errors")"
    openssl pkey -pubout -in <(printf '%s\n' "$3") -out "$1/binaries-pub.pem"
}

verify_failure_reason() { # ERROR_FILE
    local reason
    reason=$(sed -n 's/.*Verify error: *\(.*\)/\1/p' "$1" | head -n 1)
    if [ -n "$reason" ]; then
        printf '%s' "$reason"
    elif grep -q 'digest failure\|content verify error\|signature failure' "$1"; then
        printf 'the package does not match the signature'
    else
        tail -n 1 "$1"
    fi
}

# Without a CA file only the signatures' integrity is checked.
verify_package() { # PACKAGE CA_FILE_OR_EMPTY
    local dir file files count=0 failed=0 trust=(-noverify)
    dir=$(signature_dir "$1")
    # Only the given roots: not also the default certificate folder and store.
    [ -n "$2" ] && trust=(-CAfile "$2" -no-CApath -no-CAstore -purpose any)
    mapfile -t files < <(signature_files "$1")
    for file in "${files[@]}"; do
        count=$((count + 1))
        if ! openssl cms -verify -binary -inform PEM -in "$file" -content "$1" "${trust[@]}" \
            -out /dev/null 2>"$scratch/verify-errors"; then
            printf '%s: %s: signature %d does not verify: %s\n' "$tool" "$1" "$count" \
                "$(verify_failure_reason "$scratch/verify-errors")" >&2
            failed=1
        fi
    done
    if [ -f "$dir/binaries.sig" ] && ! openssl dgst -verify "$dir/binaries-pub.pem" \
        -signature "$dir/binaries.sig" "$1" >/dev/null 2>&1; then
        printf '%s: %s: the binaries signature does not verify\n' "$tool" "$1" >&2
        failed=1
    fi
    if [ $count = 0 ]; then
        printf '%s: %s: the package has no signatures\n' "$tool" "$1" >&2
        return 1
    fi
    [ $failed = 0 ] && printf '%s: %d signature(s) verified\n' "$1" "$count"
    return $failed
}

verify_packages() { # CA_FILE_OR_EMPTY PACKAGES...
    local ca=$1 package failed=0
    shift
    require_packages "$@"
    if [ -n "$ca" ]; then
        require_file "root certificate" "$ca"
        grep -q -- '-----BEGIN CERTIFICATE-----' "$ca" ||
            die "root certificate file $ca holds no PEM certificate"
    fi
    for package in "$@"; do
        verify_package "$package" "$ca" || failed=1
    done
    return $failed
}

name_field() { # FIELD (subject on stdin, one field per line)
    sed -n "s/^ *$1=//p" | head -n 1
}

signature_value() { # CMS_FILE
    openssl cms -cmsout -print -noout -inform PEM -in "$1" | awk '
        /^ *signerInfos:/ { inSigner = 1 }
        inSigner && /digestAlgorithm:/ { want = "digest" }
        inSigner && /signatureAlgorithm:/ { want = "algorithm" }
        want != "" && /^ *algorithm:/ {
            sub(/^ *algorithm: */, ""); sub(/ \(.*$/, "")
            names[want] = $0; want = ""
        }
        inSigner && /^ *signature:/ { hex = 1; next }
        hex && /^ *[0-9a-f]+ - / {
            line = $0; sub(/^ *[0-9a-f]+ - /, "", line); sub(/   .*$/, "", line)
            gsub(/[- ]/, "", line); value = value line; next
        }
        hex { hex = 0 }
        END { printf "%s, %s, %s", names["digest"], names["algorithm"], value }'
}

# Group: client when the signer's OU is "client", developer otherwise;
# Subgroup: the signer's organisation (O).
dump_signature() { # CMS_FILE
    local cert subject fields unit organisation group key_id
    cert=$(signer_certificate "$1")
    [ -n "$cert" ] || die "$1 is not a readable signature"
    subject=$(openssl x509 -noout -subject -nameopt utf8,sep_comma_plus_space,esc_ctrl <<<"$cert")
    fields=$(openssl x509 -noout -subject -nameopt utf8,sep_multiline,esc_ctrl <<<"$cert")
    unit=$(name_field OU <<<"$fields")
    organisation=$(name_field O <<<"$fields")
    group=developer
    [ "$unit" = client ] && group=client
    key_id=$(openssl x509 -noout -pubkey <<<"$cert" | openssl pkey -pubin -outform DER |
        openssl dgst -sha1 -r | cut -d' ' -f1)
    printf 'Subject: %s\n' "${subject#subject=}"
    printf 'Group: %s\n' "$group"
    printf 'Subgroup: %s\n' "${organisation:-none}"
    printf 'Key ID: %s\n' "${key_id^^}"
    printf 'Signature: %s\n' "$(signature_value "$1")"
}

dump_packages() { # PACKAGES...
    local package file files
    require_packages "$@"
    for package in "$@"; do
        printf '%s\n' "$package"
        mapfile -t files < <(signature_files "$package")
        for file in "${files[@]}"; do
            dump_signature "$file"
        done
    done
}

delete_packages() { # PACKAGES...
    local package dir
    require_packages "$@"
    for package in "$@"; do
        dir=$(signature_dir "$package")
        if [ -d "$dir" ]; then
            rm -rf "$dir" || die "cannot remove the signatures of $package"
            printf '%s: signatures removed\n' "$package"
        else
            printf '%s: no signatures to remove\n' "$package"
        fi
    done
}
