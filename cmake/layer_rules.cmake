# The program's layers, lowest first. A file may include what lies in its own layer or in one below.
#   theme       src/app/theme: colours, type and the application style
#   core        src/core: formats, shared models and widgets
#   platform    src/platform: the back-end client library, navigator, dialogs, documents, files, clock
#   production  src/production: entities, repository contracts, back-end repositories, rent accounting;
#               with the domain types kept beside their feature (features/{dashboard,properties,rent,
#               units}/domain) and the report document (features/reports/generation/report_document)
#   features    src/features: the pages, dialogs, generators and exports of each feature; with the shell
#               (src/app/navigation), for the sign-in gate shows the shell and the shell the pages
#   app         src/app: the application and its single instance
set(ULMORA_LAYERS theme core platform production features app)

# What a feature's file may include of the shell: the navigation intents through which a page asks
# for another destination, and the shell the gate shows once signed in.
set(ULMORA_SHELL_HEADERS_FOR_FEATURES
  app/navigation/app_destination.h
  app/navigation/observable_value.h
  app/navigation/shell_navigation_intent.h
  app/navigation/app_shell.h)

# `relative`: a path below src/. Sets `out` to its layer, or to "" when it lies in none.
function(ulmora_layer_of relative out)
  if(relative MATCHES "^app/theme/")
    set(layer theme)
  elseif(relative MATCHES "^core/")
    set(layer core)
  elseif(relative MATCHES "^platform/")
    set(layer platform)
  elseif(relative MATCHES "^production/"
         OR relative MATCHES "^features/(dashboard|properties|rent|units)/domain/"
         OR relative MATCHES "^features/reports/generation/report_document\\.(h|cpp)$")
    set(layer production)
  elseif(relative MATCHES "^features/" OR relative MATCHES "^app/navigation/")
    set(layer features)
  elseif(relative MATCHES "^app/[^/]+$")
    set(layer app)
  else()
    set(layer "")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()
