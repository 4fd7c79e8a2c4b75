local t = {1, 2, x = "y"}
return #t
