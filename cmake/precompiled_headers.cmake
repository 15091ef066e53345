# Precompiled headers: the toolkit's, QCoro's and nlohmann/json's headers, which nearly every file
# of a layer reads, are parsed once per target instead of once per file. Each file still includes
# what it uses (a build with ULMORA_PRECOMPILED_HEADERS=OFF says so).
option(ULMORA_PRECOMPILED_HEADERS "Precompile the toolkit's headers for each target" ON)

set(ULMORA_PCH_STANDARD <algorithm> <array> <chrono> <functional> <memory> <optional> <stdexcept>
  <string> <utility> <vector>)
set(ULMORA_PCH_QT <QByteArray> <QDate> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QVariant> <QColor> <QEvent> <QPainter> <QWidget> <QLabel> <QBoxLayout> <QApplication>)

# `level`: theme (the toolkit alone), core (and QCoro), client (and the network, JSON: platform and
# everything above it), test (and QTest), backend (the local service: HTTP, JSON, libpq),
# backend_test (and QTest).
function(ulmora_precompile target level)
  if(NOT ULMORA_PRECOMPILED_HEADERS)
    return()
  endif()
  if(level MATCHES "^backend")
    set(headers ${ULMORA_PCH_STANDARD} <map> <mutex> <string_view> <httplib.h> <nlohmann/json.hpp> <libpq-fe.h>)
    if(level STREQUAL "backend_test")
      list(APPEND headers <QTest>)
    endif()
  else()
    set(headers ${ULMORA_PCH_STANDARD} ${ULMORA_PCH_QT})
    if(NOT level STREQUAL "theme")
      list(APPEND headers <QCoro/QCoroTask>)
    endif()
    if(level STREQUAL "client" OR level STREQUAL "test")
      list(APPEND headers <QCoro/QCoroNetworkReply> <nlohmann/json.hpp>)
    endif()
    if(level STREQUAL "test")
      list(APPEND headers <QTest> <QLineEdit> <QPushButton>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# `target` takes the precompiled header of `from`, made with the same flags; the file AUTOMOC adds to
# a test program is empty (its file includes its own moc output), so it goes without.
function(ulmora_precompile_like target from)
  if(NOT ULMORA_PRECOMPILED_HEADERS)
    return()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${from})
  get_target_property(binary_dir ${target} BINARY_DIR)
  set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
