# The plug-in's identity: the one place every build reads it from.
# The domain is the only value a release build is expected to change:
#   cmake -DPRISMORA_DOMAIN=real-domain.com ...
set(PRISMORA_DOMAIN "velkor-audio.example" CACHE STRING "The maker's web domain (site, e-mail, update server, AAX identifier)")

set(PRISMORA_NAME              "Prismora")
set(PRISMORA_DESCRIPTION       "Prismora")
set(PRISMORA_COMPANY           "VELKOR-AUDIO")
set(PRISMORA_VERSION           "${PROJECT_VERSION}")   # from project() in CMakeLists.txt
set(PRISMORA_MANUFACTURER_CODE "Manu")
set(PRISMORA_PLUGIN_CODE       "Gqkp")
set(PRISMORA_VST3_CATEGORY     "Fx")
set(PRISMORA_VST2_CATEGORY     "kPlugCategEffect")
set(PRISMORA_VST3_COMPONENT_FLAGS 0)   # no VST3 class flags (no simple mode, no distribution)
set(PRISMORA_AAX_CATEGORY      2)

set(PRISMORA_WEBSITE "https://www.${PRISMORA_DOMAIN}")
set(PRISMORA_EMAIL   "support@${PRISMORA_DOMAIN}")
set(PRISMORA_UPDATE_PATH    "/prismora_update.php?v=${PRISMORA_VERSION}")
set(PRISMORA_UPDATE_ADDRESS "https://www.${PRISMORA_DOMAIN}${PRISMORA_UPDATE_PATH}")

# AAX identifier: the domain's labels in reverse order, then the product name.
string(REPLACE "." ";" _prismora_labels "${PRISMORA_DOMAIN}")
list(REVERSE _prismora_labels)
list(JOIN _prismora_labels "." _prismora_reversed)
set(PRISMORA_AAX_IDENTIFIER "${_prismora_reversed}.${PRISMORA_NAME}")

# Version code: major << 16 | minor << 8 | release.
math(EXPR PRISMORA_VERSION_CODE
     "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}"
     OUTPUT_FORMAT HEXADECIMAL)
