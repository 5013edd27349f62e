#!/usr/bin/env bash
# Checks that every C++ source and header of the project is as clang-format
# writes it by .clang-format; names those that are not, and how to fix
# them. Debian 12's clang-format (14) and Debian 13's (19) lay out every file
# alike, so either serves; HACKING.md names the forms they differ on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cc' '*.h')
else  # an unpacked source archive holds the tracked files only
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cc' -o -name '*.h' \) \
    -printf '%P\n' | sort)
fi

# One run for all files; it names each place that differs, by file.
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "All ${#files[@]} C++ files are as .clang-format says."
  exit 0
fi
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
  <<<"$report" | sort -u)
if ((${#unformatted[@]} == 0)); then  # clang-format failed for another reason
  echo "$report" >&2
  exit 1
fi
echo "${#unformatted[@]} of ${#files[@]} C++ files differ from .clang-format ($(clang-format --version)):"
printf '  %s\n' "${unformatted[@]}"
echo "See how with: clang-format --dry-run <file>"
echo "Fix them with: clang-format -i ${unformatted[*]}"
exit 1
