# Joins the bundled fill scripts, in the given order, with nothing between them.
file(WRITE ${OUT}.tmp "")
foreach(part IN LISTS PARTS)
  file(READ ${part} text)
  file(APPEND ${OUT}.tmp "${text}")
endforeach()
file(RENAME ${OUT}.tmp ${OUT})
