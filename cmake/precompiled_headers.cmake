# Precompiled headers: the toolkit's, QCoro's and nlohmann/json's headers, which nearly every file
# of a layer reads, are parsed once per target instead of once per file. Each file still includes
# what it uses (a build with ULMORA_PRECOMPILED_HEADERS=OFF says so).
option(ULMORA_PRECOMPILED_HEADERS "Precompile the toolkit's headers for each target" ON)

set(ULMORA_PCH_STANDARD <algorithm> <array> <chrono> <functional> <memory> <optional> <stdexcept>
  <string> <utility> <vector>)
set(ULMORA_PCH_QT <QByteArray> <QDate> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
  <QStringList> <QVariant> <QColor> <QEvent> <QPainter> <QWidget> <QLabel> <QBoxLayout> <QApplication>)

# `level`: theme (the toolkit alone), core (and QCoro), client (and the network, JSON: platform and
# everything above it), test (and QTest), backend (the local service: HTTP, JSON, libpq).
function(ulmora_precompile target level)
  if(NOT ULMORA_PRECOMPILED_HEADERS)
    return()
  endif()
  if(level STREQUAL "backend")
    set(headers ${ULMORA_PCH_STANDARD} <map> <mutex> <string_view> <httplib.h> <nlohmann/json.hpp> <libpq-fe.h>)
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
