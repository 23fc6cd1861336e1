# Turns config/default-settings.json and the League client root certificate
# into one C++ source, so the defaults are compiled into the program.
file(READ ${IN} settings_json)
file(READ ${CERT} cert_pem)
set(content "// generated from config/ at build time; edit the files there\n#include <string_view>\nnamespace qm {\nextern const std::string_view default_settings_json = R\"qmjson(${settings_json})qmjson\";\nextern const std::string_view default_lcu_root_certificate = R\"qmpem(${cert_pem})qmpem\";\n}\n")
file(WRITE ${OUT}.tmp "${content}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
