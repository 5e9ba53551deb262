# Test servers on 127.0.0.1, sourced by the download tests and the benchmark:
# nginx (Debian's binary, a configuration of ours, every file it writes in
# the given folder) and our misbehaving server. stop_servers ends both.

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# start_nginx DIR ROOT: serves ROOT over HTTP on NGINX_PORT and over TLS with
# a self-signed certificate on NGINX_TLS_PORT; "/moved" redirects to
# "/package.bin"; "/limited/NAME" serves ROOT/NAME at 4 MB/s. Sets NGINX_LOG.
start_nginx() {
  local dir=$1 root=$2 attempt
  mkdir -p "$dir/tmp"
  NGINX_LOG=$dir/access.log
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -keyout "$dir/key.pem" -out "$dir/cert.pem" </dev/null >/dev/null 2>&1
  for attempt in 1 2 3 4 5; do
    NGINX_PORT=$(free_port)
    NGINX_TLS_PORT=$(free_port)
    cat >"$dir/nginx.conf" <<CONF
user root;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 64; }
http {
  access_log $NGINX_LOG;
  log_format ranges '\$request_uri \$status \$http_range';
  client_body_temp_path $dir/tmp/body;
  proxy_temp_path $dir/tmp/proxy;
  fastcgi_temp_path $dir/tmp/fastcgi;
  uwsgi_temp_path $dir/tmp/uwsgi;
  scgi_temp_path $dir/tmp/scgi;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    access_log $NGINX_LOG ranges;
    root $root;
    location = /moved { return 302 /package.bin\$is_args\$args; }
    location /limited/ { alias $root/; limit_rate 4m; }
  }
  server {
    listen 127.0.0.1:$NGINX_TLS_PORT ssl;
    ssl_certificate $dir/cert.pem;
    ssl_certificate_key $dir/key.pem;
    access_log $NGINX_LOG ranges;
    root $root;
  }
}
CONF
    # In the foreground as a child of this shell, so that whatever ends the
    # shell's children (CTest's time-out) ends nginx too; and never longer
    # than a forgotten run. It writes its pid file once the sockets listen.
    rm -f "$dir/nginx.pid"
    timeout "${NGINX_MAX_SECONDS:-600}" nginx -p "$dir" -e "$dir/error.log" -c "$dir/nginx.conf" -g 'daemon off;' \
      </dev/null >/dev/null 2>&1 &
    NGINX_PID=$!
    for _ in $(seq 200); do
      [ -s "$dir/nginx.pid" ] && return 0
      kill -0 "$NGINX_PID" 2>/dev/null || break
      sleep 0.05
    done
    stop_nginx
  done
  echo "nginx did not start:" >&2
  cat "$dir/error.log" >&2
  return 1
}

# start_odd_server DIR PAYLOAD: sets ODD_PORT (on 127.0.0.1), ODD_CDN_PORT
# (the same server as the CDN host 127.0.0.2) and ODD_LOG.
start_odd_server() {
  local dir=$1 payload=$2 here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  mkdir -p "$dir"
  ODD_LOG=$dir/odd.log
  : >"$ODD_LOG"
  rm -f "$dir/odd.port"
  mkfifo "$dir/odd.port"
  /usr/bin/python3 "$here/misbehaving_server.py" --payload "$payload" --port-file "$dir/odd.port" \
    --log "$ODD_LOG" --max-seconds 600 </dev/null >"$dir/odd.out" 2>&1 &
  ODD_PID=$!
  read -r ODD_PORT ODD_CDN_PORT < <(timeout 10 head -n1 "$dir/odd.port" || true) || true
  rm -f "$dir/odd.port"
  if [ -z "$ODD_PORT" ]; then
    echo "misbehaving server did not start:" >&2
    cat "$dir/odd.out" >&2
    return 1
  fi
}

stop_nginx() {
  if [ -n "${NGINX_PID:-}" ]; then
    kill "$NGINX_PID" 2>/dev/null || true
    wait "$NGINX_PID" 2>/dev/null || true
    NGINX_PID=
  fi
}

stop_servers() {
  stop_nginx
  if [ -n "${ODD_PID:-}" ]; then
    kill "$ODD_PID" 2>/dev/null || true
    wait "$ODD_PID" 2>/dev/null || true
    ODD_PID=
  fi
}

# Z:\ path of a Linux path, for the programs under Wine.
winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
