# The shipped category tree rd.dat, built from its readable form tree.txt
# (one node per line, see `kescat tree-dump`).
set(KES_TREE_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tree.txt)
file(READ ${KES_TREE_SOURCE} KES_TREE_TEXT)
string(REGEX MATCHALL "\t[^\n]*\n" KES_TREE_LINES "${KES_TREE_TEXT}")
list(LENGTH KES_TREE_LINES KES_TREE_NODES)
if(NOT KES_TREE_NODES EQUAL 207)
  message(FATAL_ERROR "tree.txt describes ${KES_TREE_NODES} nodes; the shipped tree has 207")
endif()

add_custom_command(OUTPUT ${KES_SEED_DIR}/rd.dat
  COMMAND kescat tree-build ${KES_TREE_SOURCE} ${KES_SEED_DIR}/rd.dat
  DEPENDS kescat ${KES_TREE_SOURCE}
  COMMENT "Building the category tree rd.dat"
  VERBATIM)
list(APPEND KES_SEED_OUTPUTS ${KES_SEED_DIR}/rd.dat)
