#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format. With no argument every tracked source is
# checked; with "changed" only those that differ from origin/main (or the previous commit).
# Fix a file with: clang-format -i FILE
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (Debian package clang-format)" >&2
  exit 1
fi
pattern='\.(cpp|h)$'
if [ "${1:-}" = changed ]; then
  base=$(git rev-parse -q --verify origin/main || git rev-parse -q --verify HEAD~1 || true)
  files=$( (git diff --name-only --diff-filter=d ${base:+"$base"}; git ls-files --others --exclude-standard) | grep -E "$pattern" | sort -u || true)
else
  files=$(git ls-files | grep -E "$pattern" || true)
fi
[ -z "$files" ] && exit 0
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files; then
  echo "Format check failed: run clang-format -i on the files above" >&2
  exit 1
fi
echo "Format check: $(echo "$files" | wc -l) files follow .clang-format"
