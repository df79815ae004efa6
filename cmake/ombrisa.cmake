# ombrisa_add_test(nome SOURCES a.cpp b.cpp LIBS core [WIDGETS])
# Registers one GoogleTest program with the environment every test shares:
# the offscreen Qt platform, the template database made once per run, and a
# writable scratch folder. WIDGETS gives the program a QApplication, the
# screens library and QtTest.
function(ombrisa_add_test nome)
  cmake_parse_arguments(T "WIDGETS;SERIAL;MAIN_PROPRIO" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${nome}_test ${T_SOURCES})
  target_link_libraries(${nome}_test PRIVATE ${T_LIBS} suporte_testes GTest::gtest sem_sigpipe platform)
  if(T_MAIN_PROPRIO)
    # the test brings its own main: it needs an application object of its own
    target_link_libraries(${nome}_test PRIVATE ui Qt6::Widgets qt_teste)
  elseif(T_WIDGETS)
    target_link_libraries(${nome}_test PRIVATE principal_teste_ui ui Qt6::Widgets qt_teste)
  else()
    target_link_libraries(${nome}_test PRIVATE principal_teste)
  endif()
  if(OMBRISA_PCH)
    if(T_MAIN_PROPRIO OR T_WIDGETS)
      target_precompile_headers(${nome}_test REUSE_FROM pch_testes_ui)
    else()
      target_precompile_headers(${nome}_test REUSE_FROM pch_testes)
    endif()
    if(CCACHE_PROGRAM)
      target_compile_options(${nome}_test PRIVATE -fpch-preprocess)
    endif()
  endif()
  add_test(NAME ${nome} COMMAND ${nome}_test)
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "OMBRISA_SCHEMA=${CMAKE_SOURCE_DIR}/schema"
    "OMBRISA_TESTE_DIR=${CMAKE_BINARY_DIR}/teste-dados"
    "OMBRISA_FONTES=${CMAKE_SOURCE_DIR}")
  if(OMBRISA_SANITIZE)
    # the embedded engine's threads outlive main(); leak reports there are noise
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  set_tests_properties(${nome} PROPERTIES
    ENVIRONMENT "${env}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    FIXTURES_REQUIRED banco_modelo
    TIMEOUT 600)
  if(T_SERIAL)
    set_tests_properties(${nome} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(T_LABELS)
    set_tests_properties(${nome} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# ombrisa_caminho_teste(target MACRO path): MACRO names path as seen from the
# build folder, where every test runs: the compile line then does not depend on
# where the clone lies, and the compiler cache serves another clone of it.
function(ombrisa_caminho_teste alvo macro caminho)
  target_compile_definitions(${alvo} PRIVATE ${macro}="$<PATH:RELATIVE_PATH,${caminho},${CMAKE_BINARY_DIR}>")
endfunction()
