# Environment for running the project's programs under Wine; sourced by the
# tools. WINEPREFIX must be set by the caller.
: "${WINEPREFIX:?WINEPREFIX is not set}"
export WINEPREFIX
# Wine's heap checks stay on: a double free or a write after free is reported
# on standard error even where it does not crash.
export WINEDEBUG=${WINEDEBUG:--all,err+heap,warn+heap}
export WINEDLLOVERRIDES="mscoree,mshtml="
# The system code page follows the locale: 936 here. A test of another
# system's code page names its locale in ONDREL_WINE_LOCALE. LC_CTYPE alone
# decides Wine's system code page: ONDREL_WINE_CTYPE gives it apart from
# the user's locale (a Chinese system with English formats).
export LANG=${ONDREL_WINE_LOCALE:-zh_CN.UTF-8}
if [ -n "${ONDREL_WINE_CTYPE:-}" ]; then
  unset LC_ALL LC_MESSAGES LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY
  export LC_CTYPE=$ONDREL_WINE_CTYPE
else
  export LC_ALL=$LANG
fi
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
