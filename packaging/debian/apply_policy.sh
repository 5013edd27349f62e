#!/usr/bin/env bash
# Gives a Debian package of vy, once cpack has staged its files, what
# Debian's policy asks for beyond what `cmake --install` puts there for
# everyone:
# - programs stripped as Debian strips them, of the compiler's .comment too;
# - the manual pages gzipped, with -9n (no name, no time) so that the
#   bytes depend on the text alone;
# - the licence as a machine-readable copyright file, not as LICENSE;
# - CHANGELOG.md as a Debian changelog, changelog.gz.
#
#   apply_policy.sh <staged prefix> <docdir> <mandir> <source dir> <maintainer> <objcopy>
# The two directories are relative to the prefix; objcopy is the tool
# chain's, which knows the programs' processor.
set -euo pipefail
prefix=$1
docdir=$prefix/$2
mandir=$prefix/$3
source=$4
maintainer=$5
objcopy=$6

find "$prefix/bin" -type f -exec "$objcopy" --remove-section=.comment {} \;
find "$mandir" -type f -name '*.[1-9]' -exec gzip -9nf {} +

rm -f "$docdir/LICENSE"
{
  echo 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'
  echo 'Upstream-Name: vy'
  echo
  echo 'Files: *'
  echo "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")"
  # MIT has two wordings; this one is called Expat.
  echo 'License: Expat'
  # The text from the permission notice on, indented, a lone "." for a
  # blank line.
  sed -n '/^Permission/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /'
} >"$docdir/copyright"

# Each "## <version> (<date>)" of CHANGELOG.md starts an entry; its "- "
# items become "  * " items, their continuation lines stay with them.
awk -v maintainer="$maintainer" '
  function close_entry() {
    if (!version) return
    command = "date -u -R -d " date
    command | getline stamp
    close(command)
    printf "\n -- %s  %s\n", maintainer, stamp
  }
  /^## / {
    close_entry()
    if (version) printf "\n"
    version = $2
    date = $3
    gsub(/[()]/, "", date)
    printf "vy (%s) unstable; urgency=medium\n\n", version
    next
  }
  version && /^- / { printf "  * %s\n", substr($0, 3); next }
  version && /^  [^ ]/ { printf "    %s\n", substr($0, 3); next }
  END { close_entry() }
' "$source/CHANGELOG.md" | gzip -9n >"$docdir/changelog.gz"

chmod 644 "$docdir/copyright" "$docdir/changelog.gz"
