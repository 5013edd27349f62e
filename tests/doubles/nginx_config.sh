# shellcheck shell=bash
# Sourced by the scripts that put nginx in front of stand-in services. It
# gives nginx_config_start, which prints the start of a configuration for an
# nginx that runs in the foreground as one process and keeps every file it
# writes in one folder, so that it needs no root and leaves nothing behind;
# the caller adds its settings and servers, and the closing brace.
#
#   nginx_config_start <folder> <connections>
nginx_config_start() {
  local folder=$1 connections=$2
  cat <<CONF
daemon off;
master_process off;
worker_processes 1;
pid $folder/pid;
error_log $folder/error.log;
events { worker_connections $connections; }
http {
  access_log off;
  client_body_temp_path $folder;
  proxy_temp_path $folder;
  fastcgi_temp_path $folder;
  uwsgi_temp_path $folder;
  scgi_temp_path $folder;
CONF
}
