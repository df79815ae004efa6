-- The user-control log: one row per user action that a screen reports (logUC).

-- UCNivel: 0 report opened, 1 inclusion, 2 change, 3 deletion or financial act.
CREATE TABLE UCLog (
  UCIdUser        INTEGER,
  UCApplicationId VARCHAR(250),
  UCMsg           VARCHAR(250),
  UCData          TIMESTAMP,
  UCNivel         INTEGER
);
