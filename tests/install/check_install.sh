#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds there: the programs,
# the help page, the icons, a valid desktop entry, valid AppStream metadata, the man pages, the licence,
# the one version, a MIME package the MIME database accepts, and a thumbnailer entry whose command
# makes a PNG preview of a document.
#   check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/linetta-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/linetta bin/linetta-cli share/linetta/help.html share/applications/linetta.desktop \
         share/mime/packages/linetta.xml share/thumbnailers/linetta.thumbnailer \
         share/icons/hicolor/scalable/apps/linetta.svg; do
  [[ -s "$prefix/$f" ]] || fail "missing $f"
done
for size in 16 24 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/linetta.png"
  [[ "$(identify -format '%wx%h' "$png")" == "${size}x${size}" ]] || fail "icon $size"
done
[[ -x "$prefix/bin/linetta" && -x "$prefix/bin/linetta-cli" ]] || fail "programs not executable"

desktop-file-validate "$prefix/share/applications/linetta.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/org.linetta.Linetta.metainfo.xml" || fail "AppStream metadata"
for page in linetta linetta-cli; do
  man -l "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q "^NAME" || fail "man page $page"
done
[[ -s "$prefix/share/doc/linetta/LICENSE" ]] || fail "licence"

# One version number: the programs print it, the metadata and the About box carry it.
version="$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$prefix/share/metainfo/org.linetta.Linetta.metainfo.xml")"
[[ -n "$version" ]] || fail "no release in the metadata"
[[ "$("$prefix/bin/linetta" --version)" == "linetta $version" ]] || fail "linetta --version"
[[ "$("$prefix/bin/linetta-cli" --version)" == "linetta-cli $version" ]] || fail "linetta-cli --version"
"$prefix/bin/linetta" --help | grep -q "^Usage: linetta" || fail "linetta --help"
grep -aq "Linetta ver $version" "$prefix/bin/linetta" || fail "About box version"

# The MIME database takes the package and maps both document extensions.
update-mime-database "$prefix/share/mime" || fail "MIME package"
grep -q '^\*\.lnt:application/x-linetta$\|application/x-linetta:\*\.lnt' "$prefix/share/mime/globs" ||
  fail ".lnt glob"
grep -q 'application/x-tintora:\*\.tnr' "$prefix/share/mime/globs" || fail ".tnr glob"

# The thumbnailer's command, with its %i %o %s filled in as a file manager does.
convert -size 300x200 xc:white -fill black -draw 'rectangle 20,20 120,150' "$work/picture.png"
"$prefix/bin/linetta-cli" convert "$work/picture.png" "$work/doc.lnt"
exec_line="$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/linetta.thumbnailer")"
# A sandboxed file manager runs the tool by its installed path, not through the user's PATH.
[[ "${exec_line%% *}" == "$prefix/bin/linetta-cli" ]] || fail "thumbnailer command is not the installed tool: $exec_line"
[[ "$(sed -n 's/^TryExec=//p' "$prefix/share/thumbnailers/linetta.thumbnailer")" == "$prefix/bin/linetta-cli" ]] ||
  fail "thumbnailer TryExec"
# ... and hands it a copy without extension.
cp "$work/doc.lnt" "$work/gnome-desktop-file-to-thumbnail"
exec_line="${exec_line//%i/$work/doc.lnt}"
exec_line="${exec_line//%o/$work/thumb.png}"
exec_line="${exec_line//%s/128}"
PATH="$prefix/bin:$PATH" bash -c "$exec_line" || fail "thumbnailer command"
[[ "$(identify -format '%wx%h' "$work/thumb.png")" == "128x85" ]] || fail "thumbnail size"
env -i "$prefix/bin/linetta-cli" thumbnail "$work/gnome-desktop-file-to-thumbnail" "$work/thumb2.png" 64 ||
  fail "thumbnail of a copy without extension"
[[ "$(identify -format '%wx%h' "$work/thumb2.png")" == "64x43" ]] || fail "thumbnail size without extension"
echo "install checks passed"
