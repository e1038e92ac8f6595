# The shipped category tree rd.dat, built from its readable form tree.txt
# (one node per line, see `kescat tree-dump`); kescat refuses a malformed one.
set(KES_TREE_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/tree.txt)
add_custom_command(OUTPUT ${KES_SEED_DIR}/rd.dat
  COMMAND kescat tree-build ${KES_TREE_SOURCE} ${KES_SEED_DIR}/rd.dat
  DEPENDS kescat ${KES_TREE_SOURCE}
  COMMENT "Building the category tree rd.dat"
  VERBATIM)
list(APPEND KES_SEED_OUTPUTS ${KES_SEED_DIR}/rd.dat)

# Every node of the tree that browses the catalogue must show a station of the
# seed table: the build fails and names the empty nodes otherwise.
set(KES_TREE_CHECKED ${CMAKE_CURRENT_BINARY_DIR}/tree-check.stamp)
add_custom_command(OUTPUT ${KES_TREE_CHECKED}
  COMMAND kescat tree-check ${KES_SEED_DIR}/rd.dat ${KES_SEED_DIR}/rd.cds
  COMMAND ${CMAKE_COMMAND} -E touch ${KES_TREE_CHECKED}
  DEPENDS kescat ${KES_SEED_DIR}/rd.dat ${KES_SEED_DIR}/rd.cds
  COMMENT "Checking that every catalogue node of the tree shows stations"
  VERBATIM)
list(APPEND KES_SEED_OUTPUTS ${KES_TREE_CHECKED})
