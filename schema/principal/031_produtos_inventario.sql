-- The inventory of a month and year: one row per product, its stock valued at cost.

CREATE TABLE inventario (
  data           DATE,
  data_posterior DATE,
  ano            INTEGER,
  mes            INTEGER,
  tipo           VARCHAR(30),
  codproduto     VARCHAR(6),
  produto        VARCHAR(120),
  unidade        VARCHAR(5),
  cst            VARCHAR(10),
  aliquota       DOUBLE PRECISION,
  estoque        DOUBLE PRECISION,
  custo          DOUBLE PRECISION,
  venda          DOUBLE PRECISION,
  total          DOUBLE PRECISION
);

CREATE INDEX IX_INVENTARIO_ANO ON inventario (ano, mes, codproduto);
