#!/usr/bin/env bash
# The Debian package as a user meets it. Builds it from the build tree (cpack), checks its
# control fields and contents, unpacks it into a throw-away root (nothing is installed on this
# machine), then, as an ordinary user (nobody, when run as root) with a home of its own: the
# configurator activates a file port and saves that user's Pdv.ini, dovrapos prints with it
# without --config, man shows the pages, bash completes dovrapos, and the udev rule parses.
# Usage: package-test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap "rm -rf \"$work\"" EXIT
chmod 755 "$work"
fail() { echo "FALHOU: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/pkg/dovrapos_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || fail "nenhum pacote em $work/pkg"

# Control fields: the name, and dependencies both computed (dpkg-shlibdeps: libc6, libstdc++6)
# and declared (libcups2 is loaded with dlopen).
[ "$(dpkg-deb -f "$deb" Package)" = dovrapos ] || fail "Package"
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libstdc++6 libcups2 libqt6widgets6 libzint libcpp-httplib libsqlite3; do
  grep -q "$dep" <<< "$depends" || fail "Depends sem $dep: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
lib=$(dirname "$(find "$root/usr/lib" -name 'libdovra_engine.so.0' | head -n 1)")
[ -n "$lib" ] && [ "$lib" != . ] || fail "libdovra_engine.so.0 não está no pacote"
soname=$(objdump -p "$lib/libdovra_engine.so.0" | awk '/SONAME/ {print $2}')
[ "$soname" = libdovra_engine.so.0 ] || fail "SONAME: $soname"
for file in usr/bin/dovrapos usr/bin/pdv-configurador usr/bin/pdv-impressora-virtual \
            usr/libexec/dovrapos/dovrapos-servir \
            usr/include/dovrapos/engine/DovraPosPrinter.h \
            usr/share/applications/pdv-configurador.desktop \
            usr/share/icons/hicolor/scalable/apps/pdv-configurador.svg \
            usr/lib/udev/rules.d/70-dovrapos.rules \
            usr/share/man/man1/dovrapos.1.gz usr/share/man/man1/pdv-configurador.1.gz \
            usr/share/man/man1/pdv-impressora-virtual.1.gz \
            usr/share/bash-completion/completions/dovrapos \
            usr/lib/systemd/user/dovrapos-servir.service \
            usr/lib/systemd/system/dovrapos-servir.service usr/share/dovrapos/web/dovrapos.js \
            usr/lib/cups/filter/dovrapos-filtro usr/share/ppd/dovrapos/ppEscPosEpson.ppd \
            usr/share/cups/mime/dovrapos.types; do
  [ -e "$root/$file" ] || fail "$file não está no pacote"
done
for file in cmake/DovraPos/DovraPosConfig.cmake pkgconfig/dovrapos.pc libdovra_engine.a; do
  [ -e "$lib/$file" ] || fail "$file não está em ${lib#"$root"}"
done
grep -q '^Icon=pdv-configurador$' "$root/usr/share/applications/pdv-configurador.desktop" ||
  fail "o .desktop não usa o ícone do pacote"

# The udev rule: every line a comma-separated list of KEY op "value", with the group, the mode,
# the session's access and the stable name.
rules=$root/usr/lib/udev/rules.d/70-dovrapos.rules
token='[A-Z_]+(\{[^}]*\})?(==|!=|\+=|-=|:=|=)"[^"]*"'
while IFS= read -r line; do
  [[ -z $line || $line == \#* ]] && continue
  [[ $line =~ ^$token(,\ *$token)*$ ]] || fail "linha da regra do udev: $line"
done < "$rules"
for piece in 'SUBSYSTEM=="usbmisc"' 'KERNEL=="lp[0-9]*"' 'GROUP="lp"' 'MODE="0660"' \
             'TAG+="uaccess"' 'SYMLINK+="impressora-pdv"'; do
  grep -qF "$piece" "$rules" || fail "a regra do udev não tem $piece"
done

# An ordinary user with a home of its own; nobody when the test runs as root.
home=$work/home
mkdir -p "$home"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
fi
run() {
  "${as_user[@]}" env -i HOME="$home" PATH="$root/usr/bin:/usr/bin:/bin" \
    LD_LIBRARY_PATH="$lib" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$home" \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" MANPATH="$root/usr/share/man" "$@"
}
[ "$(run id -u)" != 0 ] || fail "o usuário do teste é root"

out=$home/cupom.prn
run pdv-configurador --ativar "FILE:$out" > "$work/configurador.log" 2>&1 ||
  { cat "$work/configurador.log"; fail "o configurador não ativou a impressora"; }
ini=$home/.config/dovrapos/Pdv.ini
grep -qx "Porta=FILE:$out" "$ini" || fail "Pdv.ini do usuário: $(cat "$ini" 2>&1)"
grep -qF "A CONFIGURAÇÃO FOI GRAVADA NO ARQUIVO: $ini" "$work/configurador.log" ||
  fail "mensagem do configurador: $(cat "$work/configurador.log")"

echo 'TESTE DO PACOTE' | run dovrapos imprimir || fail "dovrapos imprimir sem --config"
grep -q 'TESTE DO PACOTE' "$out" || fail "o cupom não chegou a $out"
[ "$(head -c 1 "$out" | od -An -tx1 | tr -d " ")" = 1b ] || fail "o cupom não é ESC/POS (o Modelo do Pdv.ini)"
[ "$(run dovrapos config | head -n 1)" = "Arquivo: $ini" ] || fail "dovrapos config: $(run dovrapos config)"
run dovrapos servir --help | grep '^Uso: dovrapos servir' > /dev/null || fail "dovrapos servir no pacote"

run man -P cat dovrapos 2> /dev/null | grep 'diagnostico' > /dev/null || fail "man dovrapos"
for page in dovrapos pdv-configurador pdv-impressora-virtual; do
  warnings=$(LC_ALL=C.UTF-8 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
done

complete_words() {  # the completions of the words given, the last one being completed
  run bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _dovrapos
               printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/dovrapos" "$@"
}
[ "$(complete_words dovrapos tr)" = traduzir ] || fail "dovrapos tr<TAB>: $(complete_words dovrapos tr)"
[ "$(complete_words dovrapos imprimir --modelo ppEscB)" = ppEscBematech ] || fail "--modelo"
[ "$(complete_words dovrapos status --pagina-codigo pc86)" = pc860 ] || fail "--pagina-codigo"
complete_words dovrapos imprimir --porta /dev/ttyS | grep -x /dev/ttyS0 > /dev/null || fail "--porta"
complete_words dovrapos diagnostico --po | grep -x -- --porta > /dev/null || fail "opções de diagnostico"
echo "ok: pacote $(basename "$deb"), instalado numa raiz descartável e usado por $(run id -un)"
