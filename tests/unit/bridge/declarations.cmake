# Command declarations: how the declared arguments decode, and the mistakes that must not compile.
veltrane_unit_test(bridge_declarations_test
  SOURCES declarations/parameters_test.cpp
  LIBS veltrane_bridge)

# Each probe compiles declarations/declaration_probe.cpp with one case switched on, with the
# include paths the bridge's own sources use: the sound case compiles, each mistake must fail
# with the compiler message that names it (a pattern that GCC's and Clang's wordings both meet).
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/declaration_include_paths.txt
     CONTENT "$<JOIN:$<TARGET_PROPERTY:veltrane_bridge,INCLUDE_DIRECTORIES>,\n>\n")
# case, and `compiles` or a regular expression the compiler's message must match
set(declaration_probes
  SOUND                      compiles
  TYPE_TEXT_OF_ANOTHER_KIND  declared_type_text_does_not_start_with_the_json_kind_its_cpp_type_reads
  ID_DECLARED_AS_TEXT        declared_type_text_does_not_start_with_the_json_kind_its_cpp_type_reads
  RECORD_WORDS_RESTATED      "no matching function for call to 'required_argument"
  HANDLER_OUT_OF_ORDER       "a handler takes what its run mode hands it"
  HANDLER_OF_ANOTHER_TYPE    "a handler takes what its run mode hands it"
  HANDLER_MISSING_AN_ARGUMENT "a handler takes what its run mode hands it"
  HANDLER_READS_THE_CALL_BY_NAME "::read_arguments\\(.* is private within this context|'read_arguments' is a private member"
  HANDLER_DECODES_AN_UNDECLARED_ARGUMENT "::decode\\(.* is private within this context|'decode' is a private member"
)
list(LENGTH declaration_probes count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET declaration_probes ${i} probe)
  list(GET declaration_probes ${j} expected)
  set(test DeclarationProbes.${probe})
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
            -DINCLUDE_PATHS=${CMAKE_CURRENT_BINARY_DIR}/declaration_include_paths.txt
            -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/declarations/declaration_probe.cpp -DCASE=${probe}
            -DEXPECTED=${expected} -P ${CMAKE_CURRENT_SOURCE_DIR}/declarations/declaration_probe.cmake)
  set_tests_properties(${test} PROPERTIES LABELS unit)
endforeach()
