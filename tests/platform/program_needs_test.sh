#!/usr/bin/env bash
# The program itself needs none of the online link's libraries: libcurl, libxml2 and the TLS
# libraries come with the online module, which it loads at its first service call. Fails naming
# each one the program names among its needed libraries.
# Usage: program_needs_test.sh PROGRAM
set -euo pipefail
needed=$(readelf -d "$1" | grep '(NEEDED)') || { echo "no needed libraries read from $1" >&2; exit 1; }
if found=$(grep -E '\[lib(curl|xml2|ssl|crypto|gnutls)[.-]' <<<"$needed"); then
  echo "$1 needs what only its online module should:" >&2
  echo "$found" >&2
  exit 1
fi
