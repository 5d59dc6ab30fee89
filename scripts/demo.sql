CREATE TABLE department (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE employee (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    department_id INTEGER REFERENCES department(id),
    salary REAL,
    hired TIMESTAMP
);
INSERT INTO department VALUES (1, 'Engineering'), (2, 'Sales'), (3, 'Support');
INSERT INTO employee VALUES
    (1, 'Ada Novak', 1, 5200.0, '2019-03-01 09:00:00'),
    (2, 'Jan Svoboda', 1, 4800.5, '2020-07-15 09:00:00'),
    (3, 'Eva Dvorak', 2, 3900.0, '2021-01-04 09:00:00'),
    (4, 'Petr Cerny', 3, 3100.0, '2022-11-20 09:00:00'),
    (5, 'Lena Horak', 2, NULL, '2023-05-02 09:00:00');
